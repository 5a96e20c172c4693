/*
 * Carries out the export command. A leading --record goes straight to ExportRecord; otherwise
 * Parse collects the options and file names, and each file is read, decoded and converted in
 * memory before anything is written. The text then goes to the output stream or, through
 * WriteBeside, to a file next to the input. A file that fails is reported and the loop goes on, so
 * the exit status tells whether any failed.
 */
#include "files/export/export_tool.h"

#include <filesystem>
#include <optional>

#include "base/safe_file.h"
#include "files/export/export_text.h"
#include "files/export/record_export.h"

namespace {

enum class Format { Csv, Json };
enum class Destination { Beside, Stdout };
enum class Existing { Keep, Replace };

struct Options {
    Format format = Format::Csv;
    Destination destination = Destination::Beside;
    Existing existing = Existing::Keep;
    ExportColumns columns = ExportColumns::Stored;
    std::vector<std::string> files;
};

std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    // Options may stand before, between or after the file names and apply to all files, since
    // conversion starts only when the arguments are used up.
    for (const std::string& arg : args) {
        if (arg == "--json") {
            o.format = Format::Json;
        } else if (arg == "--stdout") {
            o.destination = Destination::Stdout;
        } else if (arg == "--replace") {
            o.existing = Existing::Replace;
        } else if (arg == "--deviations") {
            o.columns = ExportColumns::Deviations;
        } else if (arg.starts_with("-") && arg != "-") {
            err << "ql530-export: unknown option \"" << arg << "\"\n";
            return std::nullopt;
        } else {
            // A lone "-" also lands here and is taken as a file name.
            o.files.push_back(arg);
        }
    }
    if (o.files.empty()) {
        err << "ql530-export: no data file given\n";
        return std::nullopt;
    }
    return o;
}

// The text of one data file, or a message saying why there is none.
struct Converted {
    std::string text;
    // An empty error marks success; callers test this and not the text.
    std::string error;
};

Converted Convert(const std::string& path, Format format, ExportColumns columns) {
    const FileRead read = ReadRegularFile(path, kMaxDataFileBytes);
    if (!read.outcome.ok) {
        return {"", read.outcome.message};
    }
    const auto contents = DecodeDataFile(read.bytes);
    if (!contents) {
        return {"", path + ": not a data file (shorter than its layout, or more than " +
                        std::to_string(kMaxPoints) + " points)"};
    }
    return {format == Format::Json ? JsonOf(*contents, columns) : CsvOf(*contents, columns), ""};
}

std::string OutputPath(const std::string& input, Format format) {
    // Only the last extension is replaced: a.b.530 becomes a.b.csv. Inputs that differ only there
    // share an output, so after run.530 the file run.dat finds run.csv taken and is refused
    // without --replace.
    return std::filesystem::path(input)
        .replace_extension(format == Format::Json ? ".json" : ".csv")
        .string();
}

// Writes the text beside its data file; the message says why not.
std::optional<std::string> WriteBeside(const std::string& input, const std::string& text,
                                       const Options& o) {
    const std::string output = OutputPath(input, o.format);
    std::error_code ec;
    // An input named run.csv would be its own output, and --replace would then overwrite the data.
    // The comparison is by file, not by spelling, so links are caught too. If the output does not
    // exist yet, the call gives false and sets ec instead of throwing.
    if (std::filesystem::equivalent(input, output, ec)) {
        return output + " is the data file itself";
    }
    if (o.existing == Existing::Keep && std::filesystem::exists(output, ec)) {
        return output + " exists; --replace replaces it";
    }
    const FileOutcome written = WriteFileSafely(output, text);
    if (!written.ok) {
        return written.message;
    }
    return std::nullopt;
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Recognised only as the first argument; further on, Parse refuses it as an unknown option.
    // The count of 3 includes --record itself.
    if (!args.empty() && args[0] == "--record") {
        if (args.size() != 3) {
            err << "ql530-export: --record takes OUT.h5 and one data file\n" << ExportUsage();
            return kExportUsage;
        }
        return ExportRecord(args[1], args[2], err);
    }
    const auto options = Parse(args, err);
    if (!options) {
        err << ExportUsage();
        return kExportUsage;
    }
    // Once set to kExportSomeFailed the status stays so, even if later files succeed.
    int status = kExportDone;
    for (const std::string& file : options->files) {
        const Converted c = Convert(file, options->format, options->columns);
        std::optional<std::string> error;
        if (!c.error.empty()) {
            error = c.error;
        } else if (options->destination == Destination::Stdout) {
            out << c.text;
        } else {
            error = WriteBeside(file, c.text, *options);
        }
        if (error) {
            err << "ql530-export: " << *error << "\n";
            status = kExportSomeFailed;
        }
    }
    // Buffered text may fail only when it is flushed, so the stream is tested after this and not
    // in the loop.
    out.flush();
    if (!out) {
        err << "ql530-export: the standard output could not be written\n";
        return kExportSomeFailed;
    }
    return status;
}

std::string ExportUsage() {
    return "usage: ql530-export [--json] [--stdout] [--replace] [--deviations] FILE.530...\n"
           "       ql530-export --record OUT.h5 FILE.530\n"
           "       ql530-export --help | --version\n"
           "Writes each data file as FILE.csv (FILE.json with --json) beside it; an existing\n"
           "one is kept unless --replace is given. --stdout writes to the standard output.\n"
           "--deviations adds the standard deviation of each point of the left and the right\n"
           "trace where it holds counts (A, B or A-B).\n"
           "--record writes an HDF5 record of the data file, its totals as one pass, to OUT.h5,\n"
           "which must not exist.\n";
}
