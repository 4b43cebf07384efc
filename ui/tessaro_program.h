#pragma once
// The whole program: its core, then the main window (whose creation steps run before any
// other window exists), then every tool window, hidden, in a fixed order.

#include <memory>

#include "app/program_core.h"
#include "platform/shell/shell_open.h"
#include "ui/main_window.h"
#include "ui/setup_general.h"

namespace tessaro {

class TessaroProgram {
  public:
    TessaroProgram(const ProgramServices& services, platform::ShellOpen& shell);
    ~TessaroProgram();

    void Show() { form1_->show(); }

    ProgramCore& core() { return *core_; }
    TForm1& main_window() { return *form1_; }
    Tfrm_generaloptions& general_options() { return *generaloptions_; }
    const ToolWindows& tool_windows() const { return tools_; }

  private:
    std::unique_ptr<ProgramCore> core_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<QWidget> deviceedit_;
    std::unique_ptr<Tfrm_generaloptions> generaloptions_;
    std::unique_ptr<QWidget> internalcmd_;
    std::unique_ptr<QWidget> ljcmd_;
    std::unique_ptr<QWidget> dmxout_;
    std::unique_ptr<QWidget> patchwizard_;
    std::unique_ptr<QWidget> version_info_;
    std::unique_ptr<QWidget> about_;
    ToolWindows tools_;
};

}  // namespace tessaro
