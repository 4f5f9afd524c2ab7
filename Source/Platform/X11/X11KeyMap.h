#pragma once
// The keys of an X keyboard as the Win32 stand-in's virtual keys.

namespace Win32StandIn {

// The virtual key of an X key symbol (the unshifted symbol of the key); 0 for keys the stand-in
// has no virtual key for (what they type still reaches it, as VK_PACKET).
int VirtualKeyFromKeySym(unsigned long keySym);

} // namespace Win32StandIn
