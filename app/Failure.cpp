// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Failure.h"

#include "app/Title.h"

#include <QMessageBox>

QString failureText(const QString &message)
{
    return message + QLatin1Char('.');
}

void showFailure(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, failureText(message), QMessageBox::Ok);
    box.exec();
}
