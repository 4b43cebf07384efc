#pragma once
// "LJ commandlist": LJ's sequences, cues, cuelists, background cues and hotkeys as LJ last
// reported them, to drag onto the action fields. A tool window that lives for the whole
// run; closing only hides it. Its lists mirror the core's LJ list store.

#include <QDialog>
#include <array>

#include "dispatch/lj_lists.h"
#include "model/core.h"

class QPushButton;
class QTabWidget;

namespace tessaro {

class CommandListView;

class Tfrm_ljcmd : public QDialog {
    Q_OBJECT
  public:
    // `lists` is the store that receives LJ's answers; whoever owns it tells LJ at the
    // end that the lists are released. It must outlive the window.
    Tfrm_ljcmd(Core& core, LjCommandLists& lists, QWidget* parent = nullptr);

    // Shows the rows that the list store holds, rebuilding only lists that changed.
    void ShowLists();

    void BitBtn2Click();  // "Update"
    // Drag starts of the five lists; `row` -1 when none is selected.
    void lvSequencesStartDrag(int row);
    void lvCuesStartDrag(int row);
    void lvCuelistlistStartDrag(int row);
    void lvBGCuesStartDrag(int row);
    void lv1StartDrag(int row);

  private:
    void StartDrag(LjList list, const char* object, int row);

    Core& core_;
    LjCommandLists& lists_;
    QTabWidget* tabs_;
    std::array<CommandListView*, kLjListCount> views_{};
    std::array<std::vector<LjListRow>, kLjListCount> shown_;
    QPushButton* BitBtn2_;
    QPushButton* BitBtn1_;
};

}  // namespace tessaro
