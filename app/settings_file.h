#pragma once
// The settings file: every settings field under its section and key, in a fixed order.

#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"

namespace tessaro {

inline constexpr char kSettingsFileName[] = "Tessaro2_GeneralSetup.ini";

class SettingsFile {
  public:
    // The file lives in `folder` (created by the first write when the folder exists).
    explicit SettingsFile(std::string folder);

    const std::string& path() const { return path_; }

    // Every key in order; a missing key gives the default, and so does a flag that is not an
    // integer, whose message naming the key is in the answer; paths keep their first 120
    // characters. Something at the path that cannot be read (a folder included) raises
    // TessaroError naming it and the system's reason, and no field changes.
    std::vector<std::string> Load(Settings& settings) const;
    // The same from the file's text (none: no file), without the file.
    static std::vector<std::string> LoadFromText(const std::optional<std::string>& text,
                                                 Settings& settings);

    // The [ola] section (app/ola_settings.h); the messages of the values it refused.
    std::vector<std::string> LoadOla(Settings& settings) const;

    // Every key in order, [ola] last, in one safe write of the file. A file that cannot be
    // written raises TessaroError "Unable to write to <path>" and keeps what it held.
    void Save(const Settings& settings) const;

  private:
    std::string path_;
};

// The program's folder when it can be written there,
// else the user's configuration folder, created on the way.
std::string DefaultSettingsFolder();

}  // namespace tessaro
