#pragma once

#include <QLocale>
#include <QString>

struct Settings;

// The two signed requests of "Управление страничкой": what the boxes take, the checks made at the buttons and
// the address handed to the browser. No widgets.
namespace PageRequest {

// Characters of the signing keys before their closing ":".
inline constexpr int kCreateKeyLength = 32;
inline constexpr int kRenameKeyLength = 30;

// Typed characters the boxes take; pasted text is not filtered and is checked at the buttons.
bool isPurseCharacter(QChar c); // "0".."9", "Z", "z"
bool isNameCharacter(QChar c);  // "0".."9", Latin letters

// "Z" and exactly twelve characters that read as a finite number in the locale.
bool isPurseNumber(QStringView text, const QLocale &locale = QLocale());
bool beginsWithLetter(QStringView name);
// keyLength lowercase Latin letters or digits, then ":".
bool isSigningPrefix(QStringView prefix, int keyLength);

// prefix (its ":" included), value, ":", credential.
QString requestText(QStringView prefix, QStringView value, QStringView credential);

// What a button leads to: the address to open, or the message of the refusal.
struct Outcome {
    QString address;
    QString error;
};

// "Создать": base + "/new_page_prog.php?s=" + the hex form of the request text.
Outcome createPage(const Settings &settings, QStringView purse);
// "Изменить": base + "/rename_page.php?s=" + the hex form of the request text.
Outcome renamePage(const Settings &settings, QStringView name);

} // namespace PageRequest
