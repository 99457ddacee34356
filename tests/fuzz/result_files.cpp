// Result files: any bytes as a result file. A file is refused whole with a
// line and a reason, or the document it gives saves a file that opens again
// and saves the same bytes.
#include "FuzzCheck.h"
#include "resultdoc/ResultFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    using namespace resultdoc;
    ResultFileRead read = ParseResultFile(fuzz::Bytes(data, size));
    if (!read.ok()) {
        FUZZ_CHECK(read.errorMessage == kMsgFileTooLong || read.errorMessage == kMsgUnknownLine ||
                   read.errorMessage == kMsgCutOff || read.errorMessage == kMsgEmptyFile);
        FUZZ_CHECK(read.errorLine >= 0);
        FUZZ_CHECK(read.records.size() == 1);
        return 0;
    }
    ResultDocState doc;
    InstallReadDocument(doc, std::move(read.records));
    const std::string saved = ResultFileText(doc);
    ResultFileRead again = ParseResultFile(saved);
    FUZZ_CHECK(again.ok());
    ResultDocState back;
    InstallReadDocument(back, std::move(again.records));
    FUZZ_CHECK(ResultFileText(back) == saved);
    return 0;
}
