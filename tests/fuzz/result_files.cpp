// Result files: any bytes as a result file. A file is refused whole with a
// line and a reason, or the document it gives saves a file that opens again
// and saves the same bytes.
#include "FuzzCheck.h"
#include "resultdoc/ResultFile.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    using namespace resultdoc;
    ResultFileRead read = ParseResultFile(fuzz::Bytes(data, size));
    if (!read.ok()) {
        FUZZ_CHECK(read.errorMessage == kMsgFileTooLong || read.errorMessage == kMsgUnknownLine ||
                   read.errorMessage == kMsgCutOff || read.errorMessage == kMsgEmptyFile ||
                   read.errorMessage == kMsgUtf16File);
        FUZZ_CHECK(read.errorLine >= 0);
        FUZZ_CHECK(read.records.size() == 1);
        return 0;
    }
    ResultDocState doc;
    InstallReadDocument(doc, std::move(read.records));
    const std::string saved = ResultFileText(doc);
    ResultFileRead again = ParseResultFile(saved);
    FUZZ_CHECK(again.ok());
    // Every detail saved ends with its bare tag: the saved file cut after a
    // value line of its last block, when a block before shows that ending,
    // is refused, never read as a shorter document.
    const size_t last = saved.rfind("\r\nN");
    if (last != std::string::npos && (saved.rfind("\r\n#@@\r\n", last) != std::string::npos ||
                                      saved.rfind("\r\n#$$\r\n", last) != std::string::npos)) {
        for (size_t at = saved.find("\r\n#", last + 2); at != std::string::npos;
             at = saved.find("\r\n#", at + 2)) {
            const std::string_view tag = std::string_view(saved).substr(at + 2, 3);
            if ((tag != "#@@" && tag != "#$$") || saved.compare(at + 5, 1, "\r") == 0) continue;
            const size_t end = saved.find("\r\n", at + 2) + 2;
            FUZZ_CHECK(ParseResultFile(std::string_view(saved).substr(0, end)).errorMessage ==
                       kMsgCutOff);
            break;
        }
    }
    ResultDocState back;
    InstallReadDocument(back, std::move(again.records));
    FUZZ_CHECK(ResultFileText(back) == saved);
    return 0;
}
