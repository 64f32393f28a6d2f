#pragma once

// Whether the platform asks applications to disable animations (false when
// the setting is not available).
bool platformReducesMotion();
