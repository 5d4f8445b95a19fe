-- wrk: every request asks for a seed of its own, so that no answer can come
-- from a cache: SIZE (environment) is the picture size.
local size = os.getenv("SIZE") or "256"
local counter = 0
local thread_id = 0

setup = function(thread)
  thread:set("thread_id", thread_id)
  thread_id = thread_id + 1
end

request = function()
  counter = counter + 1
  return wrk.format("GET", "/v1/avatar.png?seed=bench-" .. thread_id .. "-" .. counter .. "&size=" .. size)
end
