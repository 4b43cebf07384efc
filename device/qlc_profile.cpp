/*
 * Turns a QLC+ input profile into ImportedControls for the device editor. QXmlStreamReader walks
 * the root element's children, ReadChannel collects each Channel's number, name and type, and
 * ToControl maps the number to a status byte, data1 and kind. Each channel that cannot be used
 * adds a line saying why, so the import goes on past it. XML errors and a profile type other than
 * MIDI are checked only after every child has been read. QlcProfileFolder returns the first
 * existing folder from a list for each platform.
 */
#include "device/qlc_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include "model/errors.h"

namespace tessaro {
namespace {

// Start of each message range within one MIDI channel's block of channel numbers.
constexpr std::uint32_t kNoteOffset = 128;
constexpr std::uint32_t kNoteAftertouchOffset = 256;
constexpr std::uint32_t kProgramChangeOffset = 384;
constexpr std::uint32_t kChannelAftertouch = 512;
constexpr std::uint32_t kPitchWheel = 513;
constexpr std::uint32_t kChannelsPerMidiChannel = 4096;

struct Channel {
    std::uint32_t number = 0;
    // False when the Number attribute is missing or is not an unsigned number; such a channel is
    // listed as unusable.
    bool number_ok = false;
    std::string name;
    std::string type;
};

bool IsFaderType(const std::string& type) {
    return type == "Slider" || type == "Knob";
}

bool IsButtonType(const std::string& type) {
    return type == "Button" || type == "Next Page" || type == "Previous Page" || type == "Page Set";
}

// One channel as a control; false with `why` when Tessaro cannot use it.
bool ToControl(const Channel& ch, ImportedControl& out, std::string& why) {
    // Encoders are refused before the type test, with their own reason.
    if (ch.type == "Encoder") {
        why = "an encoder sends relative steps";
        return false;
    }
    if (!IsFaderType(ch.type) && !IsButtonType(ch.type)) {
        why = "a channel of type \"" + ch.type + "\"";
        return false;
    }
    out.button = IsButtonType(ch.type);
    out.form.name = ch.name;
    // Example: number 8322 is 2 * 4096 + 130, so MIDI channel 2 and message 130, a note; this
    // gives status 0x92 and data1 2.
    const std::uint32_t midi_channel = ch.number / kChannelsPerMidiChannel;
    const std::uint32_t message = ch.number % kChannelsPerMidiChannel;
    // Numbers from 65536 upward give a MIDI channel above 15.
    if (midi_channel > 15) {
        why = "no MIDI channel";
        return false;
    }
    // ORs the MIDI channel into the low four bits of a status byte.
    const auto on = [&](std::int32_t type) {
        return type | static_cast<std::int32_t>(midi_channel);
    };
    if (message < kNoteOffset) {
        out.status = on(0xB0);
        out.data1 = static_cast<std::int32_t>(message);
    } else if (message < kNoteAftertouchOffset) {
        out.status = on(0x90);
        out.data1 = static_cast<std::int32_t>(message - kNoteOffset);
        // Only a button gets NoteButton; a note used as a fader keeps the form's own kind.
        if (out.button) out.form.kind = ControlKind::NoteButton;
    } else if (message < kProgramChangeOffset) {
        out.status = on(0xA0);
        out.data1 = static_cast<std::int32_t>(message - kNoteAftertouchOffset);
        if (out.button) out.form.kind = ControlKind::VelocityButton;
    } else if (message < kChannelAftertouch) {
        why = "a program change carries no value";
        return false;
    } else if (message == kChannelAftertouch) {
        why = "channel aftertouch has no control number";
        return false;
    } else if (message == kPitchWheel) {
        if (out.button) {
            why = "a pitch wheel as a button";
            return false;
        }
        // Pitch bend has no control number, so data1 is 0.
        out.status = on(0xE0);
        out.data1 = 0;
        out.form.kind = ControlKind::PitchBendFader;
    } else {
        // Covers messages 514..4095, beat clock among them.
        why = "not a control's message (e.g. beat clock)";
        return false;
    }
    return true;
}

std::string Text(QXmlStreamReader& xml) {
    // Child elements are skipped and surrounding white space is trimmed.
    return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
}

Channel ReadChannel(QXmlStreamReader& xml) {
    Channel ch;
    bool ok = false;
    // The attribute is read first, while the reader is still on the Channel start element.
    const uint number = xml.attributes().value("Number").toUInt(&ok);
    ch.number = number;
    ch.number_ok = ok;
    // The loop ends at the end of Channel; unknown children are skipped so the reader stays in
    // step.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Name")) {
            ch.name = Text(xml);
        } else if (xml.name() == QLatin1String("Type")) {
            ch.type = Text(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return ch;
}

}  // namespace

ProfileImport ParseQlcProfile(std::string_view text, const std::string& source) {
    QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    const std::string refusal = "'" + source + "' is not a MIDI input profile of QLC+";
    // Only a document whose root element is InputProfile is read further.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("InputProfile")) {
        throw TessaroError(refusal);
    }
    ProfileImport result;
    std::string type;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Type")) {
            type = Text(xml);
        } else if (xml.name() == QLatin1String("Channel")) {
            const Channel ch = ReadChannel(xml);
            const std::string label =
                "Channel " + (ch.number_ok ? std::to_string(ch.number + 1) : std::string("?")) +
                " \"" + ch.name + "\"";
            ImportedControl control;
            std::string why;
            if (!ch.number_ok) {
                result.unusable.push_back(label + ": no channel number");
            } else if (ToControl(ch, control, why)) {
                result.controls.push_back(std::move(control));
            } else {
                result.unusable.push_back(label + ": " + why);
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // readNextStartElement also returns false on an error, so the loop above ends there and the
    // error is checked here.
    if (xml.hasError()) throw TessaroError(refusal + ": " + xml.errorString().toStdString());
    // Profiles written before the type was recorded are MIDI ones.
    if (!type.empty() && type != "MIDI")
        throw TessaroError(refusal + " (its type is " + type + ")");
    return result;
}

ProfileImport ReadQlcProfile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw TessaroError("Cannot open file \"" + path + "\". " +
                           file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    // The path names the file in any refusal.
    return ParseQlcProfile(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), path);
}

std::string QlcProfileFolder() {
    const QString home = QDir::homePath();
    QStringList candidates;
#ifdef _WIN32
    candidates << home + "/QLC+/InputProfiles"
               << "C:/QLC+/InputProfiles"
               << "C:/Program Files/QLC+/InputProfiles"
               << "C:/Program Files (x86)/QLC+/InputProfiles";
#else
    candidates << home + "/.qlcplus/InputProfiles"
               << "/usr/share/qlcplus/inputprofiles"
               << "/usr/local/share/qlcplus/inputprofiles";
#endif
    // The first existing folder wins, and the user's own folder is listed first.
    for (const QString& folder : candidates) {
        if (QFileInfo(folder).isDir()) return folder.toStdString();
    }
    return {};
}

}  // namespace tessaro
