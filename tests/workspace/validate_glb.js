// Validates one GLB file with the npm package gltf-validator and prints its
// report as JSON on stdout. Usage: node validate_glb.js <module folder> <file>
// (the module folder holds node_modules/gltf-validator). Exit status 0 when
// the report has no error, 1 when it has, 2 when the check could not run.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [moduleFolder, file] = process.argv.slice(2);
  const validator = require(path.join(moduleFolder, 'node_modules', 'gltf-validator'));
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {maxIssues: 100});
  process.stdout.write(JSON.stringify(report, null, 1) + '\n');
  return report.issues.numErrors === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(2);
});
