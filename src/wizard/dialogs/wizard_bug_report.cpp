#include "wizard/dialogs/wizard_bug_report.h"

#include <QDesktopServices>

#include "tk/tk_trace_log.h"

QUrl bug_report_url(const QString& title, const QString& error_text) {
    // Every reserved character of the texts is escaped, so a message cannot add recipients
    // or headers to the mail.
    const auto encoded = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QStringLiteral(MRV_SUPPORT_EMAIL));
    url.setQuery(QStringLiteral("subject=%1&body=%2")
                     .arg(encoded(QStringLiteral("Bug report on ") + title), encoded(error_text)),
                 QUrl::StrictMode);
    return url;
}

bool send_bug_report(const QString& title, const QString& error_text) {
    const bool opened = QDesktopServices::openUrl(bug_report_url(title, error_text));
    TK_TRACE(2, "lpfnMAPISendMail returns %d", opened ? 0 : 1);
    return opened;
}
