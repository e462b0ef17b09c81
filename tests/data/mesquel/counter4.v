// A 4-bit counter with a synchronous enable: on each rising clock edge the
// count goes up by one while en is high; carry is high when the count is 15
// and en is high.
module counter4(input clk, input en, output reg [3:0] q, output carry);
  initial q = 4'b0000;
  always @(posedge clk)
    if (en) q <= q + 4'd1;
  assign carry = en & (q == 4'd15);
endmodule
