/*
 * Ties each widget and tween type to the name that JSON documents use for it. The strings are
 * independent of the C++ class names, so a class can be renamed without touching documents as long
 * as its string here stays the same.
 */
#include "engine/ui/UiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UiRoot.h"

namespace engine {

void RegisterUiComponents() {
  ComponentRegistry::Register<UiRoot>("UiRoot");
  ComponentRegistry::Register<RectWidget>("RectWidget");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<InputField>("InputField");
  ComponentRegistry::Register<TweenScale>("TweenScale");
  ComponentRegistry::Register<TweenPosition>("TweenPosition");
}

}  // namespace engine
