#pragma once
// The one access-code check of the program. The codes are kept as salted
// hashes in [SYSTEM] of the settings file, never in the clear:
//   AccessCode     the code of the lens-table editing, the machine settings
//                  and the reduced settings views ("PLUX" until changed)
//   AccessCodeLow  the second code, which opens the full settings views
//                  ("ZEBO" until changed)
// A stored value reads "pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>";
// a value of another form matches no entry (tools/access_code_hash.py makes one).
//
// The entry is taken as typed and upper-cased: letters count in either case,
// blanks count.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class UserPrompt;
}

namespace shell {

enum class AccessKey { Code, Low };

// True when the upper-cased entry is the code that `key` holds in the
// settings file `iniFile` (the shipped code when the key is absent).
bool AccessCodeMatches(std::string_view entry, AccessKey key, const std::string& iniFile);

// Asks for a code in a masked input box; the entry as typed (empty on Cancel).
std::string AskAccessCode(platform::UserPrompt& ui, const std::string& prompt,
                          const std::string& defaultText = {});

// The stored forms of the shipped codes (the defaults of the two keys).
const std::string& DefaultAccessCodeHash(AccessKey key);

} // namespace shell
