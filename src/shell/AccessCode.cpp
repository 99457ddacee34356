/*
 * Checks a typed code against a salted PBKDF2 hash, so the settings need no readable code.
 * AccessCodeMatches fetches the stored text, with the built-in hash as default, and Matches splits
 * it, derives a key from the upper-cased entry with the stored salt and count, and compares the
 * two. Stored text that does not parse is a plain mismatch, not an error.
 */
#include "shell/AccessCode.h"

#include <QByteArray>
#include <QList>
#include <QMessageAuthenticationCode>
#include <vector>

#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"

namespace shell {
namespace {

// A stored count above this is refused, which bounds the time the derivation loop can take.
constexpr int kMaxIterations = 1000000;

// PBKDF2 with HMAC-SHA-256, one block of 32 bytes.
QByteArray Pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // Block number 1 in big-endian form follows the salt; the length is passed because the leading
    // zero byte would end a C string.
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int b = 0; b < key.size(); ++b)
            key[b] = static_cast<char>(key[b] ^ u[b]);
    }
    return key;
}

// Compares all bytes whatever the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

bool Matches(std::string_view entry, const std::string& stored) {
    const QList<QByteArray> parts = QByteArray::fromStdString(stored).split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2]);
    const QByteArray key = QByteArray::fromHex(parts[3]);
    // fromHex skips invalid characters instead of failing, so the length test is what catches a
    // damaged key.
    if (salt.isEmpty() || key.size() != 32) return false;
    const QByteArray typed = QByteArray::fromStdString(platform::basic::UCase(entry));
    return SameBytes(Pbkdf2(typed, salt, iterations), key);
}

} // namespace

const std::string& DefaultAccessCodeHash(AccessKey key) {
    static const std::string code =
        "pbkdf2-sha256$20000$2d06385c709a4ea281e1526036ac45e3$"
        "4242d53652ac974b45edd2131430eb4f0413b06e49edd7fae8cfb22480df4ff3";
    static const std::string low =
        "pbkdf2-sha256$20000$aa327d8ef24eef95a11da274c39fa3ec$"
        "3030df5e5dfe34922075277a889c529cfccc68050019d4071b5285f6131b3a0c";
    return key == AccessKey::Code ? code : low;
}

bool AccessCodeMatches(std::string_view entry, AccessKey key, const std::string& iniFile) {
    // Only the stored text is trimmed; blanks in the entry stay and count.
    const std::string stored = platform::basic::Trim(platform::profile::GetPrivateProfileString(
        "SYSTEM", key == AccessKey::Code ? "AccessCode" : "AccessCodeLow",
        DefaultAccessCodeHash(key), 256, iniFile));
    return Matches(entry, stored);
}

std::string AskAccessCode(platform::UserPrompt& ui, const std::string& prompt,
                          const std::string& defaultText) {
    return ui.InputBoxMasked(prompt, {}, defaultText);
}

} // namespace shell
