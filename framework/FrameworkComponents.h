#pragma once

// Registers the framework's component classes (the boot component, the application root, the
// service managers and their helpers) under their names in JSON documents. The game's
// registration calls it (game/GameRegistration.h).
void RegisterFrameworkComponents();
