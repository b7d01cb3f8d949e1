#pragma once

#include <QString>
#include <QUrl>

// The bug report: a mail to the maker's support address, composed here and handed to the
// desktop's mail client, which decides what is sent. Nothing is reported either way.
QUrl bug_report_url(const QString& title, const QString& error_text);
bool send_bug_report(const QString& title, const QString& error_text);
