/*
 * Builds the program's core, then the main window and each tool window on parts of that core, and
 * takes them down again by hand. The main window gets the tool windows as one ToolWindows set and
 * a fader patch tab, so every tool window is made before either is handed over.
 */
#include "ui/tessaro_program.h"

#include "ui/about.h"
#include "ui/device_editor_window.h"
#include "ui/dmx_output_window.h"
#include "ui/fader_patch_tab.h"
#include "ui/frm_internalcmd.h"
#include "ui/frm_ljcmd.h"
#include "ui/patch_wizard_window.h"
#include "ui/version_info.h"

namespace tessaro {

TessaroProgram::TessaroProgram(const ProgramServices& services, platform::ShellOpen& shell)
    : core_(std::make_unique<ProgramCore>(services)) {
    form1_ = std::make_unique<TForm1>(core_->app, shell);
    deviceedit_ = std::make_unique<Tfrm_deviceedit>(core_->core, core_->device_editor);
    generaloptions_ = std::make_unique<Tfrm_generaloptions>(core_->app);
    internalcmd_ = std::make_unique<Tfrm_internalcmd>(core_->core);
    ljcmd_ = std::make_unique<Tfrm_ljcmd>(core_->core, core_->lj_lists);
    dmxout_ = std::make_unique<Tfrm_dmxout>(core_->core);
    patchwizard_ = std::make_unique<Tfrm_patchwizard>(core_->core, core_->patch_wizard);
    version_info_ = std::make_unique<Tfrm_version_info>();
    about_ = std::make_unique<Tfrm_about>(shell);
    // The order here is the order ToolWindows holds; the windows themselves stay owned by the
    // unique_ptr members above.
    tools_ =
        ToolWindows{deviceedit_.get(), generaloptions_.get(), internalcmd_.get(),  ljcmd_.get(),
                    dmxout_.get(),     patchwizard_.get(),    version_info_.get(), about_.get()};
    form1_->SetToolWindows(tools_);
    // The tab is given the patch wizard window, so patchwizard_ has to exist first.
    form1_->SetFaderPatchTab(new FaderPatchTab(core_->core, patchwizard_.get()));
}

// The tool windows go before the main window; the core goes last.
TessaroProgram::~TessaroProgram() {
    about_.reset();
    version_info_.reset();
    patchwizard_.reset();
    dmxout_.reset();
    ljcmd_.reset();
    internalcmd_.reset();
    generaloptions_.reset();
    deviceedit_.reset();
    // core_ is not reset here; as the first declared member it is destroyed after all the others,
    // once this body ends.
    form1_.reset();
}

}  // namespace tessaro
