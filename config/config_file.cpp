#include "config/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "base/quoted_text.h"
#include "base/safe_file.h"

namespace {

constexpr int kFieldWidth = 5;
constexpr int kRecordCount = 3;
// The longest record is 45 columns; what a line holds past this is never looked at, and the file
// is read only as far as the end of its third line.
constexpr size_t kKeptColumns = 80;

// One line taken out of the file, with what a message about it needs.
struct ConfigLine {
    const ConfigReader& file;
    int number;
    std::string_view text;
};

[[noreturn]] void Malformed(const std::string& message) {
    throw ConfigError{ConfigFault::Malformed, message};
}

[[noreturn]] void CannotRead(const std::string& fileName, const std::error_code& error) {
    ConfigFault fault = error == std::errc::no_such_file_or_directory ? ConfigFault::Missing
                                                                      : ConfigFault::Unreadable;
    throw ConfigError{fault, fileName + " cannot be read: " + error.message()};
}

[[noreturn]] void CannotRead(const std::string& fileName, int error) {
    CannotRead(fileName, std::error_code(error, std::generic_category()));
}

[[noreturn]] void NotAFile(const std::string& fileName, std::filesystem::file_type type) {
    std::string reason = type == std::filesystem::file_type::directory
                             ? std::make_error_code(std::errc::is_a_directory).message()
                             : "Not a regular file";
    throw ConfigError{ConfigFault::Unreadable, fileName + " cannot be read: " + reason};
}

// Looks at what the name leads to before anything is opened: opening a pipe waits for a writer,
// and opening a device may act on it.
void RequireRegularFile(const std::string& path, const std::string& fileName) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        CannotRead(fileName, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (error) {
        CannotRead(fileName, error);
    }
    if (status.type() != std::filesystem::file_type::regular) {
        NotAFile(fileName, status.type());
    }
}

// A descriptor that is closed when it goes; for a file only read, closing cannot lose anything.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile& operator=(OpenFile&&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Fd() const { return fd_; }

  private:
    int fd_;
};

// Opens without waiting and checks again what was opened, in case the name was replaced after
// it was looked at.
OpenFile OpenRegularFile(const std::string& path, const std::string& fileName) {
    RequireRegularFile(path, fileName);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        CannotRead(fileName, errno);
    }
    OpenFile file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        CannotRead(fileName, errno);
    }
    if (!S_ISREG(opened.st_mode)) {
        NotAFile(fileName, std::filesystem::file_type::unknown);
    }
    return file;
}

// The first lines of a file, each cut to kKeptColumns, taken piece by piece as they are read.
class FirstLines {
  public:
    bool Complete() const { return lines_ == kRecordCount; }
    const std::string& Text() const { return text_; }

    void Take(std::string_view piece) {
        for (char c : piece) {
            if (Complete()) {
                return;
            }
            if (c == '\n') {
                text_ += c;
                ++lines_;
                column_ = 0;
            } else if (column_++ < kKeptColumns) {
                text_ += c;
            }
        }
    }

  private:
    std::string text_;
    int lines_ = 0;
    size_t column_ = 0;
};

std::string ReadFirstLines(const OpenFile& file, const std::string& fileName) {
    FirstLines lines;
    char buffer[4096];
    while (!lines.Complete()) {
        ssize_t got = ::read(file.Fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            CannotRead(fileName, errno);
        }
        if (got == 0) {
            break;
        }
        lines.Take(std::string_view(buffer, static_cast<size_t>(got)));
    }
    return lines.Text();
}

std::string FieldPlace(const ConfigLine& line, int field, std::string_view name) {
    return line.file.fileName + " line " + std::to_string(line.number) + ", field " +
           std::to_string(field) + " (" + std::string(name) + ")";
}

// The next line up to its first carriage return or line feed. A record is read as a number text
// is: a field ends early at a carriage return or line feed and the rest of it counts as blanks, so
// nothing after the first one on a line is looked at.
ConfigLine NextLine(ConfigReader& file, std::string_view record) {
    int number = file.linesRead + 1;
    if (file.nextLine >= file.text.size()) {
        Malformed(file.fileName + " line " + std::to_string(number) + " (" + std::string(record) +
                  ") is missing");
    }
    std::string_view rest = std::string_view(file.text).substr(file.nextLine);
    size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    file.nextLine += end == std::string_view::npos ? rest.size() : end + 1;
    file.linesRead = number;
    return {file, number, text.substr(0, text.find('\r'))};
}

// The `width` columns of field `field` (from 1) of a line of 5-column fields; columns past the
// end of the line are blanks.
std::string Columns(const ConfigLine& line, int field, int width) {
    size_t start = static_cast<size_t>(field - 1) * kFieldWidth;
    std::string columns(line.text.substr(std::min(start, line.text.size()), width));
    columns.resize(static_cast<size_t>(width), ' ');
    return columns;
}

// Number texts of the program end at a NUL; in the file a NUL is a character like any other, and
// not a digit.
std::optional<int32_t> FieldValue(const std::string& columns) {
    if (columns.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return ReadIntegerField(columns, kFieldWidth);
}

int32_t IntegerField(const ConfigLine& line, int field, std::string_view name, int32_t lowest,
                     int32_t highest) {
    std::string columns = Columns(line, field, kFieldWidth);
    std::optional<int32_t> value = FieldValue(columns);
    std::string quoted = QuotedText(columns);
    if (!value) {
        Malformed(FieldPlace(line, field, name) + ": " + quoted + " is not a number");
    }
    if (*value < lowest || *value > highest) {
        Malformed(FieldPlace(line, field, name) + ": " + quoted + " is out of range");
    }
    return *value;
}

int16_t Int16Field(const ConfigLine& line, int field, std::string_view name) {
    return static_cast<int16_t>(IntegerField(line, field, name, std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

int32_t Int32Field(const ConfigLine& line, int field, std::string_view name) {
    return IntegerField(line, field, name, std::numeric_limits<int32_t>::min(),
                        std::numeric_limits<int32_t>::max());
}

// Column 21 of the link record, directly after the fourth number; stored as a capital letter.
char DriveField(const ConfigLine& line) {
    constexpr std::string_view kName = "data drive letter";
    char letter = Columns(line, 5, 1).front();
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (letter < 'A' || letter > 'Z') {
        Malformed(FieldPlace(line, 5, kName) + ": " + QuotedText(std::string_view(&letter, 1)) +
                  " is not a drive letter");
    }
    return letter;
}

std::string Line(std::string_view format, const std::vector<FormatValue>& values) {
    return FormatValues(format, values) + "\r\n";
}

[[noreturn]] void CannotWrite(const std::filesystem::path& target, const std::string& reason) {
    throw ConfigError{ConfigFault::Unwritable,
                      target.filename().string() + " cannot be written: " + reason};
}

// A file this program created, and may therefore remove again.

}  // namespace

ConfigReader OpenConfiguration(const std::string& path) {
    std::string fileName = std::filesystem::path(path).filename().string();
    OpenFile file = OpenRegularFile(path, fileName);
    return ConfigReader{fileName, ReadFirstLines(file, fileName)};
}

LinkConfig ReadLinkRecords(ConfigReader& file) {
    LinkConfig link;
    ConfigLine linkRecord = NextLine(file, "link record");
    link.linkKind = Int16Field(linkRecord, 1, "link kind");
    link.computerAddress = Int16Field(linkRecord, 2, "computer address");
    link.counterTalkAddress = Int16Field(linkRecord, 3, "counter talk address");
    link.counterListenAddress = Int16Field(linkRecord, 4, "counter listen address");
    link.dataDrive = DriveField(linkRecord);
    ConfigLine cardRecord = NextLine(file, "card record");
    link.cardSegment = Int32Field(cardRecord, 1, "card segment");
    link.cardReserved = Int32Field(cardRecord, 2, "reserved");
    link.boardIoBase = Int32Field(cardRecord, 3, "board I/O base");
    link.boardType = Int16Field(cardRecord, 4, "board type");
    return link;
}

ConfigReader ReadLinkRecords(const std::string& path, LinkConfig& link) {
    ConfigReader file = OpenConfiguration(path);
    link = ReadLinkRecords(file);
    return file;
}

ColourTable ReadColourRecord(ConfigReader& file) {
    ColourTable colours;
    ConfigLine record = NextLine(file, "colour record");
    colours.background = Int16Field(record, 1, "background colour");
    for (size_t pen = 0; pen < colours.pens.size(); ++pen) {
        colours.pens[pen] =
            Int16Field(record, static_cast<int>(pen) + 2, "pen " + std::to_string(pen));
    }
    file.text.clear();
    file.text.shrink_to_fit();
    file.nextLine = 0;
    return colours;
}

ColourTable DefaultColours(ColourScheme scheme) {
    if (scheme == ColourScheme::TwoColour) {
        return ColourTable{0, {1, 1, 1, 1, 1, 1, 0, 1}};
    }
    return ColourTable{0, {15, 10, 11, 14, 12, 8, 4, 15}};
}

std::string ConfigurationText(const LinkConfig& link, const ColourTable& colours) {
    std::string drive(1, link.dataDrive);
    std::vector<FormatValue> colourValues{double(colours.background)};
    for (int16_t pen : colours.pens) {
        colourValues.emplace_back(double(pen));
    }
    return Line("(4i5,a1)", {double(link.linkKind), double(link.computerAddress),
                             double(link.counterTalkAddress), double(link.counterListenAddress),
                             std::string_view(drive)}) +
           Line("(4i5)", {double(kCardSegment), double(kCardReserved), double(link.boardIoBase),
                          double(link.boardType)}) +
           Line("(9i5)", colourValues);
}

void WriteConfiguration(const std::string& path, const LinkConfig& link,
                        const ColourTable& colours) {
    const FileOutcome written = WriteFileSafely(path, ConfigurationText(link, colours));
    if (!written.ok) {
        CannotWrite(std::filesystem::path(path), written.reason);
    }
}
