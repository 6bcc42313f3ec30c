#include "main_window/news.h"

QString News::failureText()
{
    return QStringLiteral("Ошибка!!! Сервер не найден!!!");
}

News News::parse(QString body, const QString &siteBase)
{
    // Blanks only: a leading tab or line break makes the text fail.
    qsizetype begin = 0;
    qsizetype end = body.size();
    while (begin < end && body.at(begin) == u' ')
        ++begin;
    while (end > begin && body.at(end - 1) == u' ')
        --end;
    const QStringView text = QStringView(body).mid(begin, end - begin);

    News news;
    if (!text.startsWith(u"ok")) {
        news.text = failureText();
        news.link = siteBase;
        return news;
    }
    news.ok = true;
    const qsizetype first = text.indexOf(u';');
    if (first < 0) {
        // No link came with the news: the site itself is the next best place to go.
        news.text = text.mid(2).toString();
        news.link = siteBase;
        return news;
    }
    news.text = text.first(first).mid(2).toString();
    const qsizetype second = text.indexOf(u';', first + 1);
    news.link = (second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1)).toString();
    return news;
}
