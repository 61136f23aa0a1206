// The element renderers handed to the record loop of the renderer.
#include "render/elements/elements.h"
#include "render/render_parts.h"

namespace {

const ElementRenderers kElementRenderers = {
    ProcessXMLTable,   ProcessXMLLayer,    ProcessXMLHotspot, ProcessXMLField,      ProcessXMLGraphic,
    ProcessXMLDoclink, ProcessXMLPassthru, ProcessXMLLayout,  ProcessXMLChoiceField};

}  // namespace

void RegisterElementRendering() { RegisterElementRenderers(&kElementRenderers); }
