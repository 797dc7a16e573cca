#pragma once
// Descriptors of the records that exist only in document files, compiled once in document_file.cpp.
#include "persist/document_file.hpp"
#include "record/describe.hpp"
#include "record/engine.hpp"

VX_UNIT_ENUM_EX(vx::persist::Encoding, VX_V(Text, vx::record::name("text")), VX_V(Base64, vx::record::name("base64")))
VX_RECORD(vx::persist::EmbeddedFile, VX_F(path), VX_F(name), VX_F(size, vx::record::via<vx::record::U64Word>()),
          VX_F(encoding), VX_F(content))
VX_RECORD(vx::persist::StoredBlob, VX_F(id), VX_F(size, vx::record::via<vx::record::U64Word>()), VX_F(encoding),
          VX_F(content))
VX_RECORD_EXTERN(vx::persist::Encoding)
VX_RECORD_EXTERN(vx::persist::EmbeddedFile)
VX_RECORD_EXTERN(vx::persist::StoredBlob)
