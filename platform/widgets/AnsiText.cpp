#include "AnsiText.h"

#include <QFile>

QString DecodeAnsi(const std::string& bytes, quenbrook::CodePage codePage)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char b : bytes)
        *out++ = QChar(quenbrook::ToUnicode(codePage, b));
    return text;
}

QString FromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
