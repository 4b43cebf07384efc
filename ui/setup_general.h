#pragma once
// Tfrm_generaloptions, "Setup - General Options": the settings in six tabs, the MIDI
// input and output histories and a test message. Created hidden at start-up and kept for
// the whole run, so its histories fill whether it is shown or not.

#include <QWidget>

#include "app/general_options.h"
#include "ui/frame_redraw.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace tessaro {

class Tfrm_generaloptions : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_generaloptions(MainWindowCore& app, QWidget* parent = nullptr);

    void Button1Click();  // "Send"
    void BitBtn1Click();  // "OK - Save"
    void BitBtn2Click();  // "Cancel"

    // The histories are redrawn once per display frame, whatever the number of notices.
    const FrameRedraw& history_redraw() const { return history_redraw_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildMidiTab();
    QWidget* BuildOlaTab();
    QWidget* BuildChecksTab(const char* name,
                            const std::vector<std::pair<const char*, const char*>>& boxes);
    void FieldsToWidgets();
    void WidgetsToFields();
    // A history list and the core's list it shows, redrawn once per display frame.
    struct HistoryView {
        QListWidget* list = nullptr;
        const History* history = nullptr;
        std::uint64_t shown = 0;  // the history's appended() when last redrawn
    };
    static void RefreshHistory(HistoryView& view);
    void RefreshHistories();

    MainWindowCore& app_;
    GeneralOptionsFields fields_;
    QComboBox* ComboBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QLineEdit* edit_midi_send_1 = nullptr;
    QLineEdit* edit_midi_send_2 = nullptr;
    QLineEdit* edit_midi_send_3 = nullptr;
    HistoryView input_history_, output_history_;
    FrameRedraw history_redraw_{[this] { RefreshHistories(); }};
};

}  // namespace tessaro
