#include "platform/MappedFile.h"

namespace quenbrook {

struct MappedFile::Guard
{
};

// A file mapped here could not be replaced, cut or removed by the user's
// other programs while it is mapped: files are read instead.
std::unique_ptr<MappedFile> MappedFile::Map(const InputFile&)
{
    return nullptr;
}

MappedFile::~MappedFile() = default;

void MappedFile::CheckUnchanged() const {}

} // namespace quenbrook
