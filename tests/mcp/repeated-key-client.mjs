// The MCP SDK's own client over HTTP, its requests given a repeated key on the way out (JSON.stringify
// writes none): prints the tool answer to a repeated argument and the error of a repeated tool name.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, token] = process.argv.slice(2);
const repeat = (body) =>
  body.replace('"arguments":{"x":1}', '"arguments":{"x":1,"x":2}').replace('"name":"info"', '"name":"info","name":"ping"');
const transport = new StreamableHTTPClientTransport(new URL(url), {
  requestInit: { headers: { Authorization: `Bearer ${token}` } },
  fetch: (input, init) => fetch(input, typeof init?.body === "string" ? { ...init, body: repeat(init.body) } : init),
});
const client = new Client({ name: "repeated-key-client", version: "1.0.0" });
await client.connect(transport);
const out = { tool: await client.callTool({ name: "ping", arguments: { x: 1 } }) };
try {
  await client.callTool({ name: "info", arguments: {} });
  out.error = null;
} catch (e) {
  out.error = { code: e.code, message: e.message };
}
await client.close();
process.stdout.write(JSON.stringify(out));
