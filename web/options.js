// The game's options from the page's query (a pre-js of denim.js; node's tests load it too):
//   seed=N, dt=S, size=WxH       --seed, --dt, --size
//   script=URL                   a headless run of the script fetched from URL (relative to the
//                                page), written to the page's /run/script.txt
//   args=...                     more options, space-separated, appended as they are
// after the page's own: the trace in /run, the data, cache and pictures folders.
function denimOptions(search) {
  const query = new URLSearchParams(search);
  const args = ['--trace', '/run/trace.jsonl', '--data-dir', '/data', '--cache-dir', '/cache',
                '--pictures-dir', '/pictures'];
  for (const name of ['seed', 'dt', 'size']) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  }
  const script = query.get('script');
  if (script !== null) args.push('--headless', '--script', '/run/script.txt');
  const more = query.get('args');
  if (more !== null) args.push(...more.split(' ').filter(s => s.length > 0));
  return {args: args, script: script};
}

if (typeof module !== 'undefined') module.exports = {denimOptions};
