#pragma once

namespace quenbrook {

class FileHandle;

// Gives `file` the owner and the group of `model`, as far as this user may:
// the owner only with privilege, the group whenever the user belongs to it.
// So a master shared through its group stays in that group whoever of the
// group writes it. Best effort: what may not be given stays this user's.
// A change of owner may clear set-id bits; set the permissions afterwards.
void CopyOwnerAndGroup(const FileHandle& file, const FileHandle& model);

} // namespace quenbrook
