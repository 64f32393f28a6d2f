#pragma once

// Connects the assistant room and its tab views to what they open outside
// themselves: the research library, the trouble sheet and the slow-load hint.
namespace RoomLinks {
void install();
} // namespace RoomLinks
