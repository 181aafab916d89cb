// The page's query to the game's options (web/options.js), run by node:
//   node options_test.js path/to/web/options.js
'use strict';
const assert = require('node:assert/strict');
const {denimOptions} = require(process.argv[2]);

const kPage = ['--trace', '/run/trace.jsonl', '--data-dir', '/data', '--cache-dir', '/cache',
               '--pictures-dir', '/pictures'];
const kScripted = ['--headless', '--script', '/run/script.txt'];

const cases = [
  // [query, the options after the page's own, the script's URL]
  ['', [], null],
  ['?seed=7', ['--seed', '7'], null],
  ['?seed=7&dt=0.02&size=270x480', ['--seed', '7', '--dt', '0.02', '--size', '270x480'], null],
  // The order of the query does not matter; a script makes the run headless.
  ['?size=270x480&script=t/level.txt&seed=3',
   ['--seed', '3', '--size', '270x480', ...kScripted], 't/level.txt'],
  ['?script=' + encodeURIComponent('scripts/a b.txt'), kScripted, 'scripts/a b.txt'],
  // args: space-separated (URL-encoded or "+"), empty words dropped, appended last.
  ['?args=--ads-debug%20--scene%20Sandbox&seed=1',
   ['--seed', '1', '--ads-debug', '--scene', 'Sandbox'], null],
  ['?args=++--ads-debug+', ['--ads-debug'], null],
  // A value is passed as written: the game's own parser judges it.
  ['?seed=-1', ['--seed', '-1'], null],
  ['?dt=', ['--dt', ''], null],
];

for (const [query, more, script] of cases) {
  const got = denimOptions(query);
  assert.deepEqual(got.args, [...kPage, ...more], 'args of "' + query + '"');
  assert.equal(got.script, script, 'script of "' + query + '"');
}
console.log('web options: ' + cases.length + ' cases pass');
