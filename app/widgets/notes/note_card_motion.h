#pragma once

#include <QtGlobal>
#include <functional>

// The timing of the painted notes cards: each card's entrance when it comes
// into view (the revealed blocks' fade and 10 px rise, staggered by its
// position modulo 6) and the 220 ms ease-out of a card's change (what it
// shows, or its hover border). Pure numbers, so the list keeps no animation
// objects and state only for the cards on screen.
namespace NoteCardMotion {
constexpr int kStagger = 6;
constexpr int kChangeMs = 220;

// Entrance progress (0..1) of the card at a shown position, elapsedMs after
// it came into view.
double entrance(int index, double elapsedMs);
// How long the entrance of that card runs, its delay included.
int entranceMs(int index);
// Opacity and downward shift of a card at an entrance progress.
double opacityAt(double entrance);
double riseAt(double entrance);
// Progress (0..1) of a change elapsedMs after it happened.
double change(double elapsedMs);
} // namespace NoteCardMotion
