#pragma once

namespace quenbrook {

// The application title, the caption of every message box.
inline constexpr const char* kApplicationName = "Quenbrook";

enum class MessageIcon { Information, Stop, Exclamation };

// The buttons of a message box, and which of them closed it.
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

} // namespace quenbrook
