/*
 * Lists the image's fields under their JSON names for a visitor.
 */
#include "engine/ui/Image.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void Image::Describe(FieldVisitor& v) {
  v("color", m_color);
  v("texture", m_texture);
  v("raycastTarget", m_raycastTarget);
}

}  // namespace engine
