/*
 * Probes for a counter and turns the first one found into a configuration file, after a yes on the
 * input stream. The kind of counter found decides both the link settings written and the start
 * command printed at the end. The device name does not go into the configuration, so that printed
 * command is where the user learns how to pass it.
 */
#include "config/ql5con/probe_offer.h"

#include <algorithm>
#include <filesystem>

#include "config/config_file.h"
#include "config/ql5con/ql5con_end.h"

namespace ql5con {

namespace {

// The counter's listen and talk addresses are its bus address plus these.
constexpr int kListenOffset = 32;
constexpr int kTalkOffset = 64;
constexpr int32_t kFirstBoardIoBase = 696;

// The command line once the file is there.
std::string CommandFor(const ProbeResult& found) {
    if (found.found == ProbeFound::SerialCounter) {
        return "ql785 --serial-port " + found.device;
    }
    return "ql785 --gpib-controller " + found.device;
}

// Input that has ended or failed leaves the answer empty, which counts as a no. Case is folded
// first, so "YES" agrees, but "y" followed by a space does not.
bool Agrees(std::istream& in) {
    std::string answer;
    std::getline(in, answer);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can become.
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "y" || answer == "yes";
}

}  // namespace

LinkConfig ConfigurationFor(const ProbeResult& found) {
    LinkConfig link;
    link.dataDrive = 'C';
    if (found.found == ProbeFound::ControllerCounter) {
        link.linkKind = kLinkNationalInstruments;
        // Both addresses come from the one bus address: 5 gives listen address 5 + 32 = 37 and
        // talk address 5 + 64 = 69.
        link.counterListenAddress = static_cast<int16_t>(found.gpibAddress + kListenOffset);
        link.counterTalkAddress = static_cast<int16_t>(found.gpibAddress + kTalkOffset);
        // As the dialogue writes a board it is not told about: the first type, at its base.
        link.boardIoBase = kFirstBoardIoBase;
    } else {
        link.linkKind = kLinkSerial1;
    }
    return link;
}

int ProbeAndOffer(const std::vector<std::string>& named, const std::string& path, std::istream& in,
                  std::ostream& out, const ProbeBounds& bounds) {
    const std::vector<std::string> devices = DevicesToProbe(named);
    if (devices.empty()) {
        out << NoSerialDeviceLine() << '\n';
        return ExitStatus(EndKind::Left);
    }
    const std::vector<ProbeResult> results = ProbeDevices(devices, bounds);
    for (const ProbeResult& result : results) {
        out << result.line << '\n';
    }
    // Either kind of counter is accepted here, unlike in FindPort, since a configuration can be
    // built for both.
    const auto found = std::find_if(results.begin(), results.end(), [](const ProbeResult& r) {
        return r.found != ProbeFound::Nothing;
    });
    if (found == results.end()) {
        return ExitStatus(EndKind::Left);
    }
    std::error_code error;
    // With an error code passed, exists does not throw, and a check that fails reads as false. The
    // result picks the word in the question and does not decide whether the file is written.
    const bool replaces = std::filesystem::exists(path, error);
    out << (replaces ? "Replace " : "Write ") << path << " for " << found->device << "? [y/N] "
        << std::flush;
    if (!Agrees(in)) {
        out << path << " was not written.\n";
        return ExitStatus(EndKind::Written);
    }
    try {
        WriteConfiguration(path, ConfigurationFor(*found), DefaultColours(ColourScheme::Colour));
    } catch (const ConfigError& failure) {
        out << failure.message << '\n';
        return ExitStatus(EndKind::WriteFailed);
    }
    out << "Wrote " << path << ". Start QL785 with: " << CommandFor(*found) << '\n';
    return ExitStatus(EndKind::Written);
}

}  // namespace ql5con
