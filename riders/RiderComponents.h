#pragma once

// Registers the riders' component classes for JSON documents.
void RegisterRiderComponents();
