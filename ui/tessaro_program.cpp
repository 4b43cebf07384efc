#include "ui/tessaro_program.h"

#include "ui/about.h"
#include "ui/placeholder_window.h"
#include "ui/version_info.h"

namespace tessaro {

TessaroProgram::TessaroProgram(const ProgramServices& services, platform::ShellOpen& shell)
    : core_(std::make_unique<ProgramCore>(services)) {
    form1_ = std::make_unique<TForm1>(core_->app, shell);
    deviceedit_ = std::make_unique<PlaceholderWindow>("Tfrm_deviceedit", "Device Editor");
    generaloptions_ = std::make_unique<Tfrm_generaloptions>(core_->app);
    internalcmd_ = std::make_unique<PlaceholderWindow>("Tfrm_internalcmd", "Internal commands");
    ljcmd_ = std::make_unique<PlaceholderWindow>("Tfrm_ljcmd", "LJ commands");
    dmxout_ = std::make_unique<PlaceholderWindow>("Tfrm_dmxout", "DMX output");
    patchwizard_ = std::make_unique<PlaceholderWindow>("Tfrm_patchwizard", "Patch Wizard");
    version_info_ = std::make_unique<Tfrm_version_info>();
    about_ = std::make_unique<Tfrm_about>(shell);
    tools_ =
        ToolWindows{deviceedit_.get(), generaloptions_.get(), internalcmd_.get(),  ljcmd_.get(),
                    dmxout_.get(),     patchwizard_.get(),    version_info_.get(), about_.get()};
    form1_->SetToolWindows(tools_);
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
    form1_.reset();
}

}  // namespace tessaro
