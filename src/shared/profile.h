#pragma once

#include <QString>

// The participant profile. Without one the level counts as 0 and the texts are empty.
struct Profile {
    bool available = false;
    int Current_Level = 0;
    QString Curator_EMail;
    QString Credential;

    // The level a text names, "0" to "4"; -1 for any other text.
    static int levelOf(QStringView text);
    // Empty, or one address: one "@" with text on both sides, and no blank, "," or ";" that would make a
    // list of it.
    static bool isCuratorEMail(QStringView text);
    // The characters of a credential: the digits and the capital letters A to F.
    static bool isCredentialCharacter(QChar c);
    // Hexadecimal digits in capitals only; empty passes too.
    static bool isCredential(QStringView text);
};
