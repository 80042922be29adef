#pragma once

// Registers every game component class under its name in JSON documents. The program calls it
// once, before it loads the boot scene.
void RegisterGameComponents();
