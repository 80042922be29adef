#pragma once

// Registers the analytics bridge's component types by their document names.
void RegisterAnalyticsComponents();
