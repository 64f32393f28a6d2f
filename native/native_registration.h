#pragma once

// Registers the native services of this platform, in the host's order.
void registerNativeServices();
