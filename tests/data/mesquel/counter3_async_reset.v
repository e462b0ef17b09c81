// A 3-bit counter with an active-low asynchronous reset: while rst_n is low
// the count is 0 at once; on each rising clock edge with rst_n high it goes
// up by one while en is high.
module counter3_async_reset(input clk, input rst_n, input en, output reg [2:0] q);
  initial q = 3'b000;
  always @(posedge clk or negedge rst_n)
    if (!rst_n) q <= 3'b000;
    else if (en) q <= q + 3'd1;
endmodule
