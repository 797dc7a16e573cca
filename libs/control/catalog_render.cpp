// Catalogue entries: render tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Builds the descriptions of the rendering tools: a tool name, a schema of its arguments, and a
// text in French then in English. Each function fills a local Properties, moves it into tool_spec
// and returns the result, so nothing is rendered here and no state is shared between the
// functions. The last list given to tool_spec names the arguments a call must supply; an empty one
// leaves them optional. The texts link the tools: names found in the material library serve to set
// an appearance, and a render falls back on the document's settings.
ToolSpec render_image_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  // Both bounds belong to the range: 16 and 4000 fit, 4001 does not. The default is told in words
  // because it depends on the document.
  p.add("width",
        typed_property("integer", "Defaut : reglage du document", "Default: the document's setting")
            .minimum(16)
            .maximum(4000));
  p.add("height", typed_property("integer").minimum(16).maximum(4000));
  // Samples count per pixel, so the work grows with the image area: 1920 x 1080 at 64 passes is
  // 2,073,600 x 64, about 133 million samples.
  p.add("passes",
        typed_property("integer", "Echantillons par pixel (defaut : reglage du document) ; 32 a 64 pour un apercu",
                       "Samples per pixel (default: the document's setting); 32 to 64 for a preview")
            .minimum(1)
            .maximum(20000));
  p.add("view", typed_property("string", "Defaut current", "Default current")
                    .enum_of({"iso", "top", "front", "right", "bottom", "back", "left", "current"}));
  // The default depends on `path` (true when no path is given), so it stands in the tool's text
  // and not as a fixed value on the property.
  p.add("inline", typed_property("boolean"));
  return tool_spec(
      "render_image",
      "Image realiste par lancer de rayons (GPU, sinon processeur) de la vue, avec les "
      "apparences et la scene de rendu du document. Ecrite dans `path` si donne ; en ligne "
      "(base64) si `inline` (defaut vrai sans chemin).",
      "Realistic ray-traced image (GPU, otherwise processor) of the view, with the document's appearances and render "
      "scene. Written to `path` if given; inline (base64) if `inline` (default true without a path).",
      std::move(p), {});
}

ToolSpec set_appearance_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece (defaut : active)", "Part (default: active)"));
  // Takes a string, an object or null, hence no single type. It is also required: going back to
  // the part's colour needs an explicit null, which differs from leaving the argument out.
  p.add("appearance", any_property("Nom (Acier brosse, Or, Verre…), objet, ou null",
                                   "Name (Brushed steel, Gold, Glass…), object, or null"));
  p.add("size", typed_property("number", "Cote du motif des textures, en mm", "Size of the texture pattern, in mm"));
  return tool_spec(
      "set_appearance",
      "Apparence de rendu d'une piece (vue Realiste, lancer de rayons) : nom de la bibliotheque "
      "integree ou d'un materiau du dossier MaterialX (voir material_library ; nom ou debut "
      "unique), objet {name, finish, color, roughness, texture}, ou null pour revenir a la "
      "couleur de la piece. `size` = cote du motif d'un materiau a textures, en mm.",
      "Render appearance of a part (Realistic view, ray tracing): name from the built-in library or of a material of "
      "the MaterialX folder (see material_library; name or unique beginning), object {name, finish, color, roughness, "
      "texture}, or null to go back to the part's colour. `size` = pattern size of a textured material, in mm.",
      std::move(p), {"appearance"});
}

// Tool names inside the texts, such as set_appearance here, are plain characters: renaming a tool
// means editing them by hand, as the compiler sees no link.
ToolSpec material_library_entry() {
  Properties p;
  p.add("folder", typed_property("string", "Dossier a lire (defaut : celui deja choisi)",
                                 "Folder to read (default: the one already chosen)"));
  p.add("search", typed_property("string", "Texte cherche dans les noms", "Text searched in the names"));
  return tool_spec(
      "material_library",
      "Bibliotheque de materiaux a textures : dossier de documents MaterialX (.mtlx) et de "
      "leurs images (bibliotheque AMD GPUOpen decompressee, par exemple). `folder` choisit le "
      "dossier ; rend les materiaux trouves (nom, categorie, fichier, textures), filtres par "
      "`search`. Appliquer un materiau : set_appearance avec son nom.",
      "Library of textured materials: folder of MaterialX documents (.mtlx) and their images (the unpacked AMD GPUOpen "
      "library, for example). `folder` chooses the folder; returns the materials found (name, category, file, "
      "textures), filtered by `search`. To apply a material: set_appearance with its name.",
      std::move(p), {});
}

ToolSpec update_render_entry() {
  Properties p;
  // A bare object: the setting names are known to the caller through the text alone. Since it is
  // merged, {"exposure": 2} leaves brightness and the other settings as they were.
  p.add("changes", typed_property("object"));
  return tool_spec("update_render",
                   "Scene de rendu du document : `changes` est fusionne dans ses reglages JSON (environment "
                   "Studio/Outdoor/Overcast/Neutral/Dark, brightness, rotation, background, ground, "
                   "reflection, exposure, width, height, passes…). Sans `changes`, rend les reglages.",
                   "Render scene of the document: `changes` is merged into its JSON settings (environment "
                   "Studio/Outdoor/Overcast/Neutral/Dark, brightness, rotation, background, ground, reflection, "
                   "exposure, width, height, passes…). Without `changes`, returns the settings.",
                   std::move(p), {});
}

}  // namespace vx::control::entries
