#include "ui/FileDialog.h"

#include "ui/AnsiText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quenbrook {

namespace {

class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget* parent, const FileChoice& options)
        : QFileDialog(parent), m_pathMustExist(options.pathMustExist), m_acceptFolders(options.acceptFolders)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (m_acceptFolders && files.size() == 1 && QFileInfo(files.first()).isDir()) {
            // QFileDialog would go into the folder; here it is the choice.
            QDialog::accept();
            return;
        }
        if (m_pathMustExist && !files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThis folder does not exist. Check the name and try again.")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_pathMustExist;
    bool m_acceptFolders;
};

} // namespace

QStringList NameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList fields = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty() && fields[i + 1].isEmpty())
            break;
        filters << QStringLiteral("%1 (%2)").arg(fields[i], QString(fields[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    return filters;
}

std::optional<ChosenFile> RunFileDialog(QWidget* parent, const FileChoice& choice, const std::string& folder)
{
    // Qt's dialog has no read-only check box: hideReadOnly changes nothing.
    FileDialog dialog(parent, choice);
    // Qt's own dialog on every platform, the same for users and tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool save = choice.kind == FileChoice::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The name of a file that does not exist yet is accepted on opening too.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.overwritePrompt);
    dialog.setDefaultSuffix(FromFileName(choice.defaultExtension));
    const QStringList filters = NameFilters(FromFileName(choice.filter));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Else the working folder, not the folder another dialog was left in.
    const QString start = FromFileName(folder);
    dialog.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    const QFileInfo chosen(files.first());
    return ChosenFile{ToFileName(chosen.fileName()), ToFileName(chosen.absoluteFilePath())};
}

} // namespace quenbrook
