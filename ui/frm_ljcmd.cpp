/*
 * Shows five command lists in tabs, one CommandListView per list, filled from the LJ list store
 * whenever the core reports a CommandLists change. Each view's drag start goes through a
 * member-function pointer in the tab table to StartDrag. StartDrag looks the row up in shown_, the
 * copy of the rows last put into the views, so a drag names the row the operator sees. Update only
 * asks LJ for fresh lists; the answer arrives later as a change notice.
 */
#include "ui/frm_ljcmd.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dispatch/drag_drop.h"
#include "dispatch/sendto_lj.h"
#include "ui/command_list_view.h"

namespace tessaro {
namespace {

bool SameRows(const std::vector<LjListRow>& a, const std::vector<LjListRow>& b) {
    // The four-iterator form also returns false when the lengths differ, so a list that grew or
    // shrank is rebuilt.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.number == y.number && x.name == y.name && x.drag_number == y.drag_number;
    });
}

}  // namespace

Tfrm_ljcmd::Tfrm_ljcmd(Core& core, LjCommandLists& lists, QWidget* parent)
    : QDialog(parent, Qt::Tool), core_(core), lists_(lists) {
    setObjectName("frm_ljcmd");
    setWindowTitle("LJ commandlist");
    setModal(false);

    struct Tab {
        LjList list;
        const char* title;
        const char* name;
        const char* first;
        const char* second;
        void (Tfrm_ljcmd::*start_drag)(int);
    };
    const Tab tabs[] = {
        {LjList::Sequences, "Sequence", "lvSequences", "Seq#", "SeqName",
         &Tfrm_ljcmd::lvSequencesStartDrag},
        {LjList::Cues, "Cue", "lvCues", "Cue#", "CueName", &Tfrm_ljcmd::lvCuesStartDrag},
        {LjList::Cuelists, "Cuelist", "lvCuelistlist", "Cuelist#", "CueName",
         &Tfrm_ljcmd::lvCuelistlistStartDrag},
        {LjList::BGCues, "Background Cue", "lvBGCues", "BGCue#", "BGCueName",
         &Tfrm_ljcmd::lvBGCuesStartDrag},
        {LjList::Hotkeys, "Hotkeys", "lv1", "FunctionCode", "Function Caption",
         &Tfrm_ljcmd::lv1StartDrag},
    };
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    for (const Tab& tab : tabs) {
        auto* view = new CommandListView(
            tab.name, tab.first, tab.second,
            [this, start = tab.start_drag](int row) { (this->*start)(row); }, tabs_);
        // The view is stored at the index of its list's enum value; ShowLists and StartDrag reach
        // the view and its rows through that same index.
        views_[static_cast<std::size_t>(tab.list)] = view;
        tabs_->addTab(view, tab.title);
    }
    tabs_->setCurrentIndex(0);  // "Sequence" in front

    BitBtn2_ = new QPushButton("Update", this);
    BitBtn2_->setObjectName("BitBtn2");
    // Update is the default button, so Enter asks LJ for the lists; Close never becomes the
    // default, even when focused.
    BitBtn2_->setDefault(true);
    BitBtn2_->setAutoDefault(true);
    BitBtn1_ = new QPushButton("Close", this);
    BitBtn1_->setObjectName("BitBtn1");
    BitBtn1_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2_);
    buttons->addWidget(BitBtn1_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    resize(420, 460);

    connect(BitBtn2_, &QPushButton::clicked, this, &Tfrm_ljcmd::BitBtn2Click);
    connect(BitBtn1_, &QPushButton::clicked, this, &QWidget::hide);

    // The subscription may outlive the window, so a notice that arrives after the window is gone
    // is ignored.
    core_.notices.subscribe([self = QPointer<Tfrm_ljcmd>(this)](Changed what) {
        if (self != nullptr && what == Changed::CommandLists) self->ShowLists();
    });
    ShowLists();
}

void Tfrm_ljcmd::ShowLists() {
    for (std::size_t i = 0; i < kLjListCount; ++i) {
        const std::vector<LjListRow>& rows = lists_.rows(static_cast<LjList>(i));
        // Lists equal to what is already shown are skipped, leaving their views as they are.
        if (SameRows(rows, shown_[i])) continue;
        std::vector<std::pair<std::string, std::string>> cells;
        cells.reserve(rows.size());
        for (const LjListRow& row : rows) cells.emplace_back(row.number, row.name);
        views_[i]->SetRows(cells);
        // Stored after the view is filled, so drags read exactly the rows now shown.
        shown_[i] = rows;
    }
}

void Tfrm_ljcmd::BitBtn2Click() {
    // Nothing changes here: the lists follow when LJ answers.
    if (core_.lj != nullptr) core_.lj->RequestCommandLists();
}

void Tfrm_ljcmd::StartDrag(LjList list, const char* object, int row) {
    const std::vector<LjListRow>& rows = shown_[static_cast<std::size_t>(list)];
    // Row -1 (nothing selected), or a row beyond the shown list such as 5 in a 5-row list, starts
    // an empty drag instead.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        DragStartEmpty(core_);
        return;
    }
    const LjListRow& r = rows[static_cast<std::size_t>(row)];
    DragStartLjRow(core_, object, r.drag_number, r.name);
}

void Tfrm_ljcmd::lvSequencesStartDrag(int row) {
    StartDrag(LjList::Sequences, "seq", row);
}
void Tfrm_ljcmd::lvCuesStartDrag(int row) {
    StartDrag(LjList::Cues, "cue", row);
}
void Tfrm_ljcmd::lvCuelistlistStartDrag(int row) {
    StartDrag(LjList::Cuelists, "cuelist", row);
}
void Tfrm_ljcmd::lvBGCuesStartDrag(int row) {
    StartDrag(LjList::BGCues, "bgcue", row);
}
void Tfrm_ljcmd::lv1StartDrag(int row) {
    StartDrag(LjList::Hotkeys, "hotkey", row);
}

}  // namespace tessaro
