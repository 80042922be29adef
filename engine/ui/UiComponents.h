#pragma once

namespace engine {

// Registers the widget components under their class names for JSON documents: UiRoot,
// RectWidget, Image, Text, Button, InputField, TweenScale, TweenPosition.
void RegisterUiComponents();

}  // namespace engine
