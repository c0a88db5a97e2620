-- wrk script of kivo-server's mixed run: players read the first page of new rooms, and every
-- KIVO_WRITE_EVERY-th request spends KIVO_FEE coins through the coin journal. Each spend's
-- answer is the player's record with "applied"; the counts per player are printed at the end
-- ("spend ID accepted N refused M"), with the spends sent per token ("sent INDEX N": the last
-- ones may be cut off unanswered when the run ends), so the caller can check every balance.
local tokens = {}
for t in string.gmatch(os.getenv("KIVO_TOKENS") or "", "[^,]+") do
  tokens[#tokens + 1] = t
end
local every = tonumber(os.getenv("KIVO_WRITE_EVERY") or "10")
local fee = tonumber(os.getenv("KIVO_FEE") or "1")
local rooms = os.getenv("KIVO_ROOMS") or "/app/room/new/EN?page=0&size=50"
local spendBody = '{"fee":' .. fee ..
                      ',"paymentType":"KIVOCOIN","operation":"sub","description":"Bench spend"}'

local threads = {}
local started = 0

function setup(thread)
  started = started + 1
  thread:set("id", started)
  table.insert(threads, thread)
end

-- Per thread: the request count and the spends answered, by client id.
local sent = 0
sentSpends = {}
accepted = {}
refused = {}

function request()
  sent = sent + 1
  local index = (id + sent) % #tokens + 1
  local token = tokens[index]
  if sent % every == 0 then
    sentSpends[index] = (sentSpends[index] or 0) + 1
    return wrk.format("PUT", "/app/client/currency",
                      {["Authorization"] = "Bearer " .. token,
                       ["Content-Type"] = "application/json"}, spendBody)
  end
  return wrk.format("GET", rooms, {["Authorization"] = "Bearer " .. token})
end

function response(status, headers, body)
  if status ~= 200 then return end
  local applied = string.match(body, '^{"applied":(%a+)')
  if not applied then return end
  local client = string.match(body, '"id":"(%x+)"')
  if not client then return end
  local into = applied == "true" and accepted or refused
  into[client] = (into[client] or 0) + 1
end

function done(summary, latency, requests)
  local a, r, s = {}, {}, {}
  for _, thread in ipairs(threads) do
    for index, n in pairs(thread:get("sentSpends")) do s[index] = (s[index] or 0) + n end
    for client, n in pairs(thread:get("accepted")) do a[client] = (a[client] or 0) + n end
    for client, n in pairs(thread:get("refused")) do r[client] = (r[client] or 0) + n end
  end
  for index, n in pairs(s) do io.write(string.format("sent %d %d\n", index, n)) end
  local seen = {}
  for client, _ in pairs(a) do seen[client] = true end
  for client, _ in pairs(r) do seen[client] = true end
  for client, _ in pairs(seen) do
    io.write(string.format("spend %s accepted %d refused %d\n", client, a[client] or 0,
                           r[client] or 0))
  end
end
