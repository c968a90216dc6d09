// A loopback HTTP relay in front of a session that records every request as the server gets it.
// Playwright does not see what a page sends while it is being unloaded (the close beacon): the
// browser sends that after the document is gone. Serving the page through the relay shows it.
// The session refuses a Host or Origin that names another port than its own, so the relay puts
// the session's own address in both. The session's port is `target`, or what the function
// `target` gives when a request arrives.

import http from 'node:http';

// `url` (a path and query) without its key= parameter, and that key.
export function withoutKey(url) {
    const [path, query] = url.split(/\?(.*)/s);
    if (query === undefined) return { path: url, key: undefined };
    const kept = [];
    let key;
    for (const parameter of query.split('&')) {
        if (parameter.startsWith('key=')) key ??= parameter.slice(4);
        else kept.push(parameter);
    }
    return { path: kept.length || key === undefined ? `${path}?${kept.join('&')}` : path, key };
}

export async function startRelay(target) {
    const seen = [];
    const server = http.createServer((incoming, outgoing) => {
        const targetPort = typeof target === 'function' ? target() : target;
        const chunks = [];
        incoming.on('data', (chunk) => chunks.push(chunk));
        incoming.on('end', () => {
            const body = Buffer.concat(chunks);
            // The path as the session's routes see it, without the session key that a beacon
            // carries in its query; the key itself beside it.
            const { path, key } = withoutKey(incoming.url);
            seen.push({ method: incoming.method, path, key, headers: incoming.headers,
                        body: body.toString('utf8'), at: Date.now() });
            const headers = { ...incoming.headers, host: `127.0.0.1:${targetPort}`,
                              'content-length': String(body.length) };
            if (headers.origin) headers.origin = `http://127.0.0.1:${targetPort}`;
            const forward = http.request(
                { host: '127.0.0.1', port: targetPort, method: incoming.method, path: incoming.url, headers },
                (reply) => {
                    outgoing.writeHead(reply.statusCode, reply.headers);
                    reply.pipe(outgoing);
                });
            forward.on('error', () => outgoing.destroy());
            forward.end(body);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        seen,
        close: () => new Promise((resolve) => {
            server.close(resolve);
            server.closeAllConnections();
        }),
    };
}
