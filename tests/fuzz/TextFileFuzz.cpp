// UTF8File and the UTF-8 / UTF-32 conversion under it. The input is read as
// a text file, line by line, the way every reader of the program reads; the
// lines it gave are then written out and must read back unchanged. The same
// bytes go through the two conversions on their own.
#include "helper/FilePath.h"
#include "helper/Platform.h"
#include "helper/UTF8File.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

namespace {

bool isScalarValue(wchar_t c) {
    const auto value = static_cast<std::uint32_t>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

void checkScalarValues(const std::wstring& text, const char* what) {
    for (wchar_t c : text)
        FUZZ_CHECK(isScalarValue(c), what);
}

// Every line the file gives, the one delivered with the end included when it
// holds text (as the option and key readers use it).
std::vector<std::wstring> readLines(const FilePath& path, std::size_t fileSize) {
    std::vector<std::wstring> lines;
    UTF8File file(path);
    std::wstring line;
    bool atEnd = false;
    while (!atEnd) {
        atEnd = file.readLine(line);
        FUZZ_CHECK(lines.size() <= fileSize + 1, "readLine gives more lines than the file has");
        FUZZ_CHECK(line.find(L'\n') == std::wstring::npos, "a line holds its line end");
        FUZZ_CHECK(line.find(L'\0') == std::wstring::npos, "a line holds a NUL");
        FUZZ_CHECK(line.size() <= static_cast<std::size_t>(UTF8File::maxLineBytes),
                   "a line is longer than the reader's limit");
        checkScalarValues(line, "a line holds a code point UTF-8 cannot carry");
        if (!atEnd || !line.empty())
            lines.push_back(line);
    }
    return lines;
}

void checkConversions(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::wstring wide = Platform::utf8ToWide(bytes, size);
    checkScalarValues(wide, "utf8ToWide gives a code point UTF-8 cannot carry");
    const std::string utf8 = Platform::wideToUtf8(wide);
    FUZZ_CHECK(Platform::utf8ToWide(utf8.data(), utf8.size()) == wide,
               "decoded text does not survive encoding and decoding");
    // Well-formed input decodes without a replacement character, and then
    // encodes to exactly its own bytes.
    if (wide.find(L'\xFFFD') == std::wstring::npos)
        FUZZ_CHECK(utf8 == std::string(bytes, size), "well-formed UTF-8 does not round-trip");

    // The same bytes as UTF-32 code units, any 32-bit value.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t unit = 0;
        for (std::size_t b = 0; b < sizeof(wchar_t); ++b)
            unit |= static_cast<std::uint32_t>(data[i * sizeof(wchar_t) + b]) << (8 * b);
        units[i] = static_cast<wchar_t>(unit);
    }
    const std::string encoded = Platform::wideToUtf8(units);
    const std::wstring decoded = Platform::utf8ToWide(encoded.data(), encoded.size());
    FUZZ_CHECK(decoded.size() == units.size(), "wideToUtf8 does not give one character a unit");
    for (std::size_t i = 0; i < units.size(); ++i) {
        FUZZ_CHECK(decoded[i] == (isScalarValue(units[i]) ? units[i] : L'\xFFFD'),
                   "a unit does not come back as itself or as U+FFFD");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkConversions(data, size);

    const std::string inputPath = FuzzSupport::scratchPath("input.txt");
    FuzzSupport::writeFile(inputPath, data, size);
    const std::vector<std::wstring> lines = readLines(FuzzSupport::filePath(inputPath), size);

    // Written out again, each line that fits the reader's limit reads back
    // as it was.
    const std::string copyPath = FuzzSupport::scratchPath("copy.txt");
    FuzzSupport::removeFile(copyPath);
    const FilePath copy = FuzzSupport::filePath(copyPath);
    std::vector<std::wstring> written;
    {
        UTF8File out(copy);
        for (const std::wstring& line : lines) {
            if (Platform::wideToUtf8(line).size() >
                static_cast<std::size_t>(UTF8File::maxLineBytes))
                continue;
            out.write(line + L"\n");
            written.push_back(line);
        }
    }
    if (written.empty())
        return 0;
    const std::vector<std::wstring> again = readLines(copy, FuzzSupport::readFile(copyPath).size());
    FUZZ_CHECK(again == written, "lines written with UTF8File do not read back the same");
    return 0;
}
