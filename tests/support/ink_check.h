#pragma once

class ScholarlyAnswerBlock;

// Ink (drawn, non-transparent pixels) of an answer block's text that its own
// height cuts off: what the text draws with room to spare below, less what it
// draws within the view. 0 when nothing is cut.
int inkCutOffBelow(const ScholarlyAnswerBlock *block);
