#pragma once

namespace quenbrook {

// The program keeps no settings, but Qt's file dialog reads and writes its
// own (its history and last folder, in QtProject.conf of the user's
// configuration folder, or in the registry). From this call on, every
// QSettings of the process points inside the program's own file, where no
// file can be read or made. Needs the QApplication.
void KeepNoSettings();

} // namespace quenbrook
