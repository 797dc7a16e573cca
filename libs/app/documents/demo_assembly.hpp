#pragma once
// The demonstration assembly: a shaft part ("Axe") added to a document whose first part is the demo
// part, and "Assemblage1" holding both with the shaft in the demo part's hole.
#include "doc-model/document/document.hpp"

namespace vx::app {

// Edits the document directly; the assembly is added only when the shaft evaluates with an axis face
// and a bottom face to mate.
void add_demo_assembly(doc::Document& document);

}  // namespace vx::app
