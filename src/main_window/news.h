#pragma once

#include <QString>

// The one news line of the project site: its text and the link a click on it opens.
struct News {
    bool ok = false;
    QString text;
    QString link;

    static QString failureText();

    // Reads the body text of news.txt: "ok", the news text, ";", the link, further pieces ignored.
    // Anything that does not begin with "ok" is a failure, whose link is the site root.
    static News parse(QString body, const QString &siteBase);
};
