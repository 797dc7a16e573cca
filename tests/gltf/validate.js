// Validates one .glb file with the Khronos validator; prints the issue counts and messages, exits 1
// when the file has errors or warnings, 2 when it cannot be read.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

const path = process.argv[2];
let bytes;
try {
  bytes = new Uint8Array(fs.readFileSync(path));
} catch (e) {
  console.error(String(e));
  process.exit(2);
}
validator.validateBytes(bytes, { maxIssues: 50 }).then((report) => {
  const issues = report.issues;
  console.log(`errors ${issues.numErrors} warnings ${issues.numWarnings} infos ${issues.numInfos} hints ${issues.numHints}`);
  for (const m of issues.messages) console.log(`${m.severity} ${m.code} ${m.pointer || ''} ${m.message}`);
  const info = report.info || {};
  console.log(`meshes ${info.meshCount || 0} nodes ${info.nodeCount || 0} triangles ${info.totalTriangleCount || 0}`);
  process.exit(issues.numErrors + issues.numWarnings > 0 ? 1 : 0);
}, (e) => {
  console.error(String(e));
  process.exit(2);
});
